# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)

if(ORVANE_SANITIZE)
  set(ORVANE_SANITIZE_FLAGS -fsanitize=${ORVANE_SANITIZE} -fno-omit-frame-pointer)
  if(ORVANE_SANITIZE MATCHES "undefined")
    list(APPEND ORVANE_SANITIZE_FLAGS -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${ORVANE_SANITIZE_FLAGS})
  add_link_options(-fsanitize=${ORVANE_SANITIZE})
endif()

# Only these test binaries are built and run under ThreadSanitizer.
if(ORVANE_SANITIZE MATCHES "thread")
  set(ORVANE_TSAN_ONLY ON)
else()
  set(ORVANE_TSAN_ONLY OFF)
endif()
