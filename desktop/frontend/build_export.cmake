# Builds the static export of the web interface and copies it into the build folder.
# Run by the build with -P and SRC, OUT_DIR, STAMP, DEFAULT_SERVER_URL, WEBMAIL_URL, MEETING_BASE_URL, INPUTS (a
# file listing the export's input files) and CACHE_DIR (where finished exports are kept by the hash of their inputs; empty: none).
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

# The export is a function of its inputs, the build settings and Node's version. Keeping finished exports by
# the hash of those lets a second build folder (release, then sanitizers) or a fresh clone skip next build.
set(cached "")
if(CACHE_DIR)
  execute_process(COMMAND "${NODE_EXECUTABLE}" --version OUTPUT_VARIABLE node_version OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(fingerprint "node ${node_version}\nserver ${DEFAULT_SERVER_URL}\nwebmail ${WEBMAIL_URL}\nmeeting ${MEETING_BASE_URL}\n")
  file(STRINGS "${INPUTS}" inputs)
  list(SORT inputs)
  foreach(input ${inputs})
    if(EXISTS "${input}")
      file(SHA256 "${input}" input_hash)
      file(RELATIVE_PATH input_name "${SRC}" "${input}")
      string(APPEND fingerprint "${input_name} ${input_hash}\n")
    endif()
  endforeach()
  string(SHA256 key "${fingerprint}")
  set(cached "${CACHE_DIR}/${key}")
  if(EXISTS "${cached}/index.html")
    message(STATUS "Web interface: inputs unchanged, export taken from ${cached}")
    file(REMOVE_RECURSE "${OUT_DIR}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_directory "${cached}" "${OUT_DIR}" RESULT_VARIABLE rc)
    if(rc EQUAL 0)
      file(TOUCH "${cached}")
      file(TOUCH "${STAMP}")
      return()
    endif()
    message(STATUS "Web interface: the kept export could not be copied; building it again")
  endif()
endif()

message(STATUS "Web interface: next build")
file(REMOVE_RECURSE "${SRC}/out")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env NEXT_TELEMETRY_DISABLED=1
          "NEXT_PUBLIC_ZEM_DEFAULT_SERVER_URL=${DEFAULT_SERVER_URL}" "NEXT_PUBLIC_ZEM_WEBMAIL_URL=${WEBMAIL_URL}"
          "NEXT_PUBLIC_ZEM_MEETING_BASE_URL=${MEETING_BASE_URL}"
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

# Kept under a temporary name first so a build cut off midway never leaves a partial export behind the key.
if(cached)
  file(REMOVE_RECURSE "${cached}.partial")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_directory "${SRC}/out" "${cached}.partial" RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    file(REMOVE_RECURSE "${cached}")
    file(RENAME "${cached}.partial" "${cached}")
  endif()
  # Keep the few most recent exports: enough for switching branches, not a growing pile.
  file(GLOB kept LIST_DIRECTORIES true "${CACHE_DIR}/*")
  set(dated "")
  foreach(dir ${kept})
    file(TIMESTAMP "${dir}" when "%Y%m%d%H%M%S")
    list(APPEND dated "${when}|${dir}")
  endforeach()
  list(SORT dated ORDER DESCENDING)
  list(LENGTH dated count)
  if(count GREATER 4)
    list(SUBLIST dated 4 -1 old)
    foreach(entry ${old})
      string(REGEX REPLACE "^[0-9]+\\|" "" dir "${entry}")
      file(REMOVE_RECURSE "${dir}")
    endforeach()
  endif()
endif()
file(TOUCH "${STAMP}")
