#include <cstdio>

int main() { std::puts("Moxal " MOXAL_VERSION); }
