#include "runtime/java_search_options.h"

JavaSearchOptions javaSearchOptions;
