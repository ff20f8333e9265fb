// The version a module was built as: the program loads only a module of its own version.
extern "C" {
extern const char* const ovelle_module_version;
const char* const ovelle_module_version = OVELLE_VERSION;
}
