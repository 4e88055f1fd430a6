#pragma once
// The client installs its calls into the service tables of the libraries
// below it when it starts and empties them when it goes. Other parts of the
// client install into the same tables, so each part empties exactly the
// calls it installed: ClearCalls(table.A, table.B, ...).
template <class... Calls>
void ClearCalls(Calls&... calls) {
    ((calls = nullptr), ...);
}
