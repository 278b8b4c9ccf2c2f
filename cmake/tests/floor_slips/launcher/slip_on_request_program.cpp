// Supplies the definition that store_on_request() tests for; main exits 0 while it returns 7.
int slip_on_request_program() { return 7; }
int main() { return slip_on_request_program() == 7 ? 0 : 1; }
