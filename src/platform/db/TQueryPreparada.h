#pragma once

#include "platform/db/TQuery.h"

// A TQuery whose statement is kept prepared on the connection (TDatabase::ExecCached): prepared
// once per connection, text and parameter types, then run by name, so the server plans it once
// instead of at every open. For statements run often with other values (every value a parameter,
// never pasted into the text).
class TQueryPreparada : public TQuery
{
public:
    using TQuery::TQuery;
};
