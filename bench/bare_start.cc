// The bare start the benchmarks put beside whole runs of the program: a
// C++ program that does as little as a program can, so that a ratio over
// it is what a run costs beyond starting a process and ending it.
int main() { return 0; }
