pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
dh_fuzz_target(content_bundle
  SOURCES fuzz/content_bundle_fuzz.cpp engine/content/ContentBundle.cpp
  LIBS PkgConfig::LIBZIP)
