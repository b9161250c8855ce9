/*
 * Runs the host unless parsing the options already yields an exit code.
 */
#include "app/HostProgram.h"

int main(int argc, char** argv) {
    HostOptions options;
    if (auto code = ParseHostOptions(argc, argv, options)) {
        return *code;
    }
    return RunHost(options);
}
