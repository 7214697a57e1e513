// Hands the front end's services to the root search (input polling inside a
// search, the prompt) and the root's clock check to the search.
#pragma once

void InstallRootHooks();
