// The Telvix: start-up wiring of the real platform (filled in as the layers land).
int main() { return 0; }
