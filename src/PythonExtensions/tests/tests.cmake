# The module's tests: pytest under Debian's interpreter, the module's folder
# on its path.
add_test(NAME python_module_tests
         COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(python_module_tests PROPERTIES
  LABELS sanitize
  ENVIRONMENT "PYTHONPATH=${BP_PYTHON_DIR};PYTHONDONTWRITEBYTECODE=1")
set_property(GLOBAL APPEND PROPERTY BP_SANITIZE_TESTS bellyprint)
