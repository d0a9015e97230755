# Reliability: long random runs on the virtual clock, the sanitizer builds of the game
# played in a real X window, and the program on a damaged copy of itself. All labelled
# `reliability`.
#
# scripts/test builds the game twice more, with ThreadSanitizer (build/tsan) and with
# AddressSanitizer + UndefinedBehaviorSanitizer (build/asan), and passes their folders in
# HOPLARK_TSAN_BUILD and HOPLARK_ASAN_BUILD; the tests that need them are skipped when
# they are not given. The ASan build is configured with the tests on (the default) only
# so that it defines hoplark_reliability; scripts/test builds just that and the game there.

# The random-run program: invariants at every collision pass, the soak, the full pool.
add_executable(hoplark_reliability ${CMAKE_CURRENT_SOURCE_DIR}/reliability/reliability.cpp)
target_compile_options(hoplark_reliability PRIVATE ${HOPLARK_WARNINGS})
target_link_libraries(hoplark_reliability PRIVATE hoplark_sim)
target_compile_definitions(hoplark_reliability PRIVATE HOPLARK_DAT="${HOPLARK_DAT}")
add_dependencies(hoplark_reliability hoplark_assets)

if(NOT HOPLARK_SANITIZE)
  set(rel ${CMAKE_CURRENT_SOURCE_DIR}/reliability)

  # 10000 short matches of this build, every collision pass checked.
  add_test(NAME reliability.invariants
           COMMAND $<TARGET_FILE:hoplark_reliability> invariants 10000 --seed 1)

  # The sanitizer runs; the ASan build's own hoplark_reliability does the soak and the
  # full pool.
  add_test(NAME reliability.soak_asan COMMAND bash ${rel}/sanitized_sim.sh soak 1000)
  add_test(NAME reliability.fullpool_asan COMMAND bash ${rel}/sanitized_sim.sh fullpool)
  add_test(NAME reliability.soak_finds_leak
           COMMAND bash ${rel}/soak_finds_leak.sh $<TARGET_FILE:hoplark_reliability>)
  add_test(NAME reliability.play_tsan COMMAND bash ${rel}/sanitized_play.sh thread)
  add_test(NAME reliability.play_asan COMMAND bash ${rel}/sanitized_play.sh address)
  add_test(NAME reliability.crowd_tsan COMMAND bash ${rel}/sanitized_crowd.sh)
  set_tests_properties(reliability.invariants reliability.soak_asan reliability.fullpool_asan
                       reliability.soak_finds_leak PROPERTIES LABELS reliability TIMEOUT 900 SKIP_RETURN_CODE 77
                       ENVIRONMENT "HOPLARK_E2E_LIB=${CMAKE_CURRENT_SOURCE_DIR}/e2e/lib.sh")
  set_tests_properties(reliability.play_tsan reliability.play_asan reliability.crowd_tsan PROPERTIES
                       LABELS reliability TIMEOUT 600 RUN_SERIAL TRUE SKIP_RETURN_CODE 77
                       ENVIRONMENT "HOPLARK_E2E_LIB=${CMAKE_CURRENT_SOURCE_DIR}/e2e/lib.sh")
  set_tests_properties(e2e.test_archive_damage PROPERTIES LABELS "e2e;reliability")
endif()
