/*
 * Entry point: hands the command line to runClient and returns its result.
 */
#include "clientapp.h"

int main(int argc, char **argv)
{
    return tarnelo::runClient(argc, argv);
}
