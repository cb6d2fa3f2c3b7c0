#pragma once

#include <QList>
#include <QString>

#include <functional>

// One label entry of a print: the code the layout's view is read by and the number of copies.
struct TZebraItem
{
    QString Codigo;
    int Quantidade = 1;
};

// Where the label engine writes its log lines (a screen's hidden memo).
using TLogEtiquetas = std::function<void(const QString &linha)>;

// The label engine of the print manager: prints the entries with the layout `layout`
// (layetiq.lecod), waiting `intervalo` milliseconds between sends. Its errors are raised.
using TImpressaoEtiquetas = std::function<void(int layout, const QList<TZebraItem> &itens,
                                               int intervalo, const TLogEtiquetas &log)>;

// The engine registers itself here; until then ImprimirEtiquetas answers "Função ainda não
// disponível: ImprimirEtiquetas" (a warning) and returns false. True once the engine printed.
bool ImprimirEtiquetas(int layout, const QList<TZebraItem> &itens, int intervalo,
                       const TLogEtiquetas &log);
void RegistrarImpressaoEtiquetas(TImpressaoEtiquetas impressao);
