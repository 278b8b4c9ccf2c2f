/* A library whose only content is its version block. */
int versioninfo_sample_marker(void) { return 7; }
