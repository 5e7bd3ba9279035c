#include "session/startup.h"

int main(int argc, char **argv) { return tarnelo::runClient(argc, argv); }
