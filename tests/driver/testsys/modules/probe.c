/* A test module for the engine's tests. Every call leaves a mark in resultUser: the main
   functions add 1, pre-test functions 10, post-test functions 100. */
#include <stdlib.h>
#include <string.h>

#include "driver/testsys/txengine/tx_module.h"

int probe_data = 7; /* not a function */

/* measurement = the parameter read as a number; also notes the module's file name. */
void measure(TXTestResult* r, TXTestError* e) {
  (void)e;
  r->resultUser += 1;
  r->measurement = r->param ? atof(r->param) : -1.0;
  if (r->moduleFile && strcmp(r->moduleFile, "probe.so") != 0) r->measurement = -999.0;
}

void error_two(TXTestResult* r, TXTestError* e) {
  r->resultUser += 1;
  e->errorCode = 2;
}

void error_one(TXTestResult* r, TXTestError* e) {
  r->resultUser += 1;
  e->errorCode = 1;
}

/* Asks for a second pass when the measurement is still 0, then passes. */
void repeat_once(TXTestResult* r, TXTestError* e) {
  (void)e;
  r->resultUser += 1;
  r->result = r->measurement == 0.0 ? 3 : 1;
  r->measurement += 1.0;
}

void verdict_pass(TXTestResult* r, TXTestError* e) {
  (void)e;
  r->resultUser += 1;
  r->result = 1;
}

void verdict_fail(TXTestResult* r, TXTestError* e) {
  (void)e;
  r->resultUser += 1;
  r->result = 0;
}

int32_t pre_ok(const char* param, TXTestResult* r, TXTestError* e) {
  (void)e;
  r->resultUser += 10;
  return param && strcmp(param, "refuse") == 0 ? 0 : 1;
}

int32_t pre_fail(const char* param, TXTestResult* r, TXTestError* e) {
  (void)param;
  (void)e;
  r->resultUser += 10;
  return 0;
}

int32_t post_ok(const char* param, TXTestResult* r, TXTestError* e) {
  (void)param;
  (void)e;
  r->resultUser += 100;
  return 1;
}

int32_t post_fail(const char* param, TXTestResult* r, TXTestError* e) {
  (void)param;
  (void)e;
  r->resultUser += 100;
  return 0;
}

int32_t post_error(const char* param, TXTestResult* r, TXTestError* e) {
  (void)param;
  r->resultUser += 100;
  e->errorCode = 5;
  return 1;
}

/* Keeps libc's system() among the module's dependencies. */
int run_nothing(void) { return system(NULL); }
