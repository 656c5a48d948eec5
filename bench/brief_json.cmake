# The brief benchmark run of CI: every benchmark a few iterations, its report read as JSON.
# Fails when the program fails (a benchmark's error, a picture that is not the known one, a scene
# it cannot set up) and when its standard output is anything but the report, which anything
# else the program printed there would leave unreadable. The timings are not judged.
# Usage: cmake -DBENCH=<vork_bench> -P brief_json.cmake
execute_process(COMMAND "${BENCH}" --benchmark_min_time=0.001 --benchmark_format=json
                OUTPUT_VARIABLE report RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "vork_bench failed: ${result}")
endif()
# The reader takes a value and lets what follows it be: the whole output must be the one object.
string(STRIP "${report}" stripped)
if(NOT stripped MATCHES "^{.*}$")
  message(FATAL_ERROR "vork_bench's standard output is not its report alone:\n${report}")
endif()
string(JSON runs ERROR_VARIABLE error LENGTH "${stripped}" benchmarks)
if(NOT error STREQUAL "NOTFOUND")
  message(FATAL_ERROR "vork_bench's report does not read as JSON: ${error}\n${report}")
endif()
if(runs EQUAL 0)
  message(FATAL_ERROR "vork_bench's report holds no benchmark")
endif()
message(STATUS "${runs} benchmark runs reported")
