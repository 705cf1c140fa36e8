# Writes SITE/sw.js from TEMPLATE with @KNIT_SITE_VERSION@ set to a digest of every file it caches,
# so that any change to the site installs a fresh offline copy.
set(digest_input "")
foreach(f index.html knitshop.js knitshop.wasm knitshop-test.js knitshop-test.wasm manifest.webmanifest icon-32.png
          icon-192.png icon-512.png)
  file(SHA256 ${SITE}/${f} h)
  string(APPEND digest_input "${f}:${h}\n")
endforeach()
string(SHA256 digest "${digest_input}")
string(SUBSTRING ${digest} 0 16 KNIT_SITE_VERSION)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
