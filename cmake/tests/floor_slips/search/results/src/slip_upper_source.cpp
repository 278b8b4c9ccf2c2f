// A self-contained constant: it includes no header and calls nothing.
int slip_upper_source() { return 5; }
