// The class file of wendmoor.Splash, written out byte by byte: a public final class with one
// method, `public static native void close()`, and nothing else (no constructor: nobody makes
// one). Version 49 needs no stack maps and loads in every Java the launcher starts. The launcher
// defines it and registers the native method, so an application calls it by reflection without
// a compile-time dependency.
#pragma once

#include <array>
#include <cstdint>

inline constexpr char kSplashClassName[] = "wendmoor/Splash";
inline constexpr char kSplashCloseName[] = "close";
inline constexpr char kSplashCloseSignature[] = "()V";

inline constexpr auto kSplashClassBytes = std::to_array<std::uint8_t>({
    0xCA, 0xFE, 0xBA, 0xBE, // magic
    0x00, 0x00, 0x00, 0x31, // minor 0, major 49
    0x00, 0x07,             // constant pool: entries 1 to 6
    // #1 Class #2
    0x07, 0x00, 0x02,
    // #2 Utf8 "wendmoor/Splash"
    0x01, 0x00, 0x0F, 'w', 'e', 'n', 'd', 'm', 'o', 'o', 'r', '/', 'S', 'p', 'l', 'a', 's', 'h',
    // #3 Class #4
    0x07, 0x00, 0x04,
    // #4 Utf8 "java/lang/Object"
    0x01, 0x00, 0x10, 'j', 'a', 'v', 'a', '/', 'l', 'a', 'n', 'g', '/', 'O', 'b', 'j', 'e', 'c',
    't',
    // #5 Utf8 "close"
    0x01, 0x00, 0x05, 'c', 'l', 'o', 's', 'e',
    // #6 Utf8 "()V"
    0x01, 0x00, 0x03, '(', ')', 'V', 0x00, 0x31, // ACC_PUBLIC | ACC_FINAL | ACC_SUPER
    0x00, 0x01,                                  // this class: #1
    0x00, 0x03,                                  // super class: #3
    0x00, 0x00,                                  // no interfaces
    0x00, 0x00,                                  // no fields
    0x00, 0x01,                                  // one method:
    0x01, 0x09,                                  //   ACC_PUBLIC | ACC_STATIC | ACC_NATIVE
    0x00, 0x05, 0x00, 0x06,                      //   close ()V
    0x00, 0x00,                                  //   no attributes (a native method has no code)
    0x00, 0x00,                                  // no class attributes
});
