#include <cstdio>

int main() {
    std::fputs("usage: voxwell-mcp [--client <id>] [--ticket <setup ticket>]\n", stderr);
    return 0;
}
