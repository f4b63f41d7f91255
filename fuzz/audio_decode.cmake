pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
dh_fuzz_target(audio_decode
  SOURCES fuzz/audio_decode_fuzz.cpp engine/audio/AudioDecoder.cpp
  LIBS PkgConfig::MPG123 PkgConfig::SNDFILE)
