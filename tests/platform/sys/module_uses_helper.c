/* A test module that needs module_helper.c's library (linked by name, -lmodule_helper) from
   the folders of its run path. The run path is a placeholder that the tests overwrite in a
   copy of the file with the one each case needs. */
double module_helper_value(void);

double helped_value(void) { return module_helper_value(); }
