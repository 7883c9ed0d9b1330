// Compiles the test programs' precompiled header; holds nothing of its own.
