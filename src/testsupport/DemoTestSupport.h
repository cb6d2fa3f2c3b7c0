#pragma once

namespace TestDatabase {

// Loads the demonstration rows into this process's database, once per process; a failure to
// load them fails the running test.
void CarregaDemo();

} // namespace TestDatabase
