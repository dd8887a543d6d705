/* A library with a function reference that nothing defines, for the
   binding modes of the library loader. */
extern int brindle_test_nowhere(void);

__attribute__((visibility("default"))) int brindle_test_calls_nowhere(void) { return brindle_test_nowhere(); }
__attribute__((visibility("default"))) int brindle_test_answer(void) { return 42; }
