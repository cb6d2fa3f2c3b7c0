/*
 * Appends a callback to an event slot of a dataset or data source by wrapping the handler already
 * there in a new one.
 */
#include "core/controls/EncadeiaEventos.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"

#include <utility>

void EncadeiaAposRolar(QObject *tela, TDataSet *dataSet, std::function<void(TDataSet &)> depois)
{
    // The old handler is copied before the slot is overwritten. Each further call wraps one level
    // more, so callbacks run in the order they were added.
    const auto anterior = dataSet->AfterScroll;
    dataSet->AfterScroll = {tela, [anterior, depois = std::move(depois)](TDataSet &d) {
                                if (anterior)
                                    anterior(d);
                                depois(d);
                            }};
}

void EncadeiaMudancaEstado(QObject *tela, TDataSource *fonte, std::function<void()> depois)
{
    const auto anterior = fonte->OnStateChange;
    fonte->OnStateChange = {tela, [anterior, depois = std::move(depois)](QObject *s) {
                                if (anterior)
                                    anterior(s);
                                depois();
                            }};
}
