// One instance per application: the first holds the name, later ones hand their arguments over.
#pragma once

int IsFirstInstance(const char* name);
int InitializeFirstInstance(const char* name);
int NotifyFirstInstance(const char* name, int argc, char** argv);
