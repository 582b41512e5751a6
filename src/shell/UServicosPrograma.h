#pragma once
// What the shell installs at start-up for the layers below it: the per-record audit window of the
// register forms and the supervisor authorisation of the cash units.

void InstalarServicosPrograma();
