/*
 * The function is inline so that several sources can include this header without clashing at link
 * time.
 */
#pragma once
inline int kept() { return 0; }
