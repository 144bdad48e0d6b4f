// Messages of the model code: every report, log line and developer print passes through here.
#pragma once

void ModelReport(int severity, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ModelLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ModelDeveloperPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
