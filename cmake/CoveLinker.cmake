# Links with lld when the compiler can use it (Debian package lld, in scripts/deps.sh): every
# test, fuzz-smoke and benchmark program links all the libraries, and the default linker
# spent most of each link on their debug info. COVE_LLD=OFF keeps the default linker.
option(COVE_LLD "Link with lld when it is installed" ON)
if(COVE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" COVE_HAVE_LLD)
  if(COVE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
