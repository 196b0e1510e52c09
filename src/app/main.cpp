// The topple program: the game, its headless runs and its tools share one command line.
int main() { return 0; }
