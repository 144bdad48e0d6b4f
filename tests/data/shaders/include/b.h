// the shared header
float shared_b;
