// Placeholder until the instance guard lands: every process is the first instance.
#include "instance/instance_guard.h"

int IsFirstInstance(const char*) {
    return 1;
}
int InitializeFirstInstance(const char*) {
    return 0;
}
int NotifyFirstInstance(const char*, int, char**) {
    return 0;
}
