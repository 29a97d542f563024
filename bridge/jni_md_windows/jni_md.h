/* Machine-dependent JNI types for the Windows builds (x86 and x86-64). */
#ifndef WENDMOOR_JNI_MD_H
#define WENDMOOR_JNI_MD_H

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef int jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
