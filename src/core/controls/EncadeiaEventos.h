#pragma once

#include <functional>

class QObject;
class TDataSet;
class TDataSource;

// A screen that reacts to its data module's dataset or source keeps the handler already on the
// slot (the data module's own) and runs its own after it. Both helpers bind the new handler to
// `tela`, so it is dropped with the screen.

// After the handler already on `dataSet->AfterScroll`, runs `depois`.
void EncadeiaAposRolar(QObject *tela, TDataSet *dataSet, std::function<void(TDataSet &)> depois);

// After the handler already on `fonte->OnStateChange`, runs `depois`.
void EncadeiaMudancaEstado(QObject *tela, TDataSource *fonte, std::function<void()> depois);
