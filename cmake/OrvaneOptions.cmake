# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)

# Line tables are enough for stack traces and sanitizer reports; full debug information made the
# trees several times larger and their links slow.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "" FORCE)

# Queue assertions (platform/dispatch/QueueAssert.h) abort on code that runs off its queue. They
# are on in every build type, the tests' RelWithDebInfo included; only a shipping build turns them
# off.
option(ORVANE_QUEUE_ASSERTS "Check that queue-bound code runs on its queue" ON)
if(NOT ORVANE_QUEUE_ASSERTS)
  add_compile_definitions(ORVANE_NO_QUEUE_ASSERTS)
endif()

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
