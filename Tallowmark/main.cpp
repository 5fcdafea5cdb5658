// Entry point of the application.

#include <iostream>

int main() {
    std::cerr << "Tallowmark: the conversation window is not built yet; nothing to show.\n";
    return 1;
}
