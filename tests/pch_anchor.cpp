// The target that owns the test executables' precompiled header.
