dh_fuzz_target(content_catalog
  SOURCES fuzz/content_catalog_fuzz.cpp engine/content/ContentCatalog.cpp
  LIBS nlohmann_json::nlohmann_json)
