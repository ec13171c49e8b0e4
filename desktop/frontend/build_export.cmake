# Builds the static export of the web interface and copies it into the build folder.
# Run by the build with -P and SRC, OUT_DIR, STAMP, DEFAULT_SERVER_URL, WEBMAIL_URL.
find_program(NODE_EXECUTABLE node)
find_program(NPM_EXECUTABLE npm)
if(NOT NODE_EXECUTABLE OR NOT NPM_EXECUTABLE)
  message(FATAL_ERROR "The web interface cannot be built: Node.js and npm are missing. Run scripts/setup.sh "
                      "(or make setup) to install them.")
endif()

# Several build folders share the one source folder with its node_modules, .next and out.
file(LOCK "${SRC}/.build.lock" GUARD PROCESS TIMEOUT 1800 RESULT_VARIABLE lock_result)
if(NOT lock_result EQUAL 0)
  message(FATAL_ERROR "The web interface cannot be built: ${SRC}/.build.lock stays locked (${lock_result}).")
endif()

set(lock_stamp "${SRC}/node_modules/.zem-lock-stamp")
set(need_ci TRUE)
if(EXISTS "${lock_stamp}" AND EXISTS "${SRC}/node_modules/next/package.json")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SRC}/package-lock.json" "${lock_stamp}"
                  RESULT_VARIABLE differs)
  if(differs EQUAL 0)
    set(need_ci FALSE)
  endif()
endif()
if(need_ci)
  message(STATUS "Web interface: npm ci")
  execute_process(COMMAND "${NPM_EXECUTABLE}" ci --no-audit --no-fund WORKING_DIRECTORY "${SRC}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The web interface cannot be built: npm ci failed in ${SRC}.")
  endif()
  file(COPY_FILE "${SRC}/package-lock.json" "${lock_stamp}")
endif()

message(STATUS "Web interface: next build")
file(REMOVE_RECURSE "${SRC}/out")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env NEXT_TELEMETRY_DISABLED=1
          "NEXT_PUBLIC_ZEM_DEFAULT_SERVER_URL=${DEFAULT_SERVER_URL}" "NEXT_PUBLIC_ZEM_WEBMAIL_URL=${WEBMAIL_URL}"
          "${NODE_EXECUTABLE}" node_modules/next/dist/bin/next build
  WORKING_DIRECTORY "${SRC}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS "${SRC}/out/index.html")
  message(FATAL_ERROR "The web interface export failed (next build in ${SRC}); nothing was embedded.")
endif()

execute_process(COMMAND "${NODE_EXECUTABLE}" tools/compile-hints.mjs out WORKING_DIRECTORY "${SRC}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The web interface's scripts could not be marked for eager compilation (tools/compile-hints.mjs).")
endif()

file(REMOVE_RECURSE "${OUT_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_directory "${SRC}/out" "${OUT_DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The web interface export could not be copied to ${OUT_DIR}.")
endif()
file(TOUCH "${STAMP}")
