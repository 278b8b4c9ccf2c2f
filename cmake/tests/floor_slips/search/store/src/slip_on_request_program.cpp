// The address test must precede the call: an undefined weak function is null, and 0 is returned
// instead.
__attribute__((weak)) int slip_on_request_program();
int store_on_request() { return slip_on_request_program ? slip_on_request_program() : 0; }
