// Placeholder until the update client step lands: no update is ever needed.
#include "update/update_client.h"

int RunUpdateClient(int, int, char**) {
    return 0;
}
