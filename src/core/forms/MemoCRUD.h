#pragma once

#include <QPointer>
#include <QString>

class TCustomMemo;
class TField;

// Keeps one long text column in a memo outside the screen's dataset: loaded with a select of
// one column by key (":0" the key's text) and saved with an update (":0" the text, ":1" the
// key's text) only when the text changed since it was loaded or saved.
class TMemoCRUD
{
public:
    TMemoCRUD(TCustomMemo *memo, const QString &sqlAtualizacao, const QString &sqlSelecao,
              TField *campoChave);

    // Empties the memo when the key is NULL or ''; otherwise shows the stored text.
    void Carregar();
    // Empties the memo without reading, as for a row without a key.
    void Limpar();
    // Writes the memo's text when it differs from the text last loaded or saved.
    void Gravar();

    QString TextoCarregado() const { return texto_; }

private:
    QPointer<TCustomMemo> memo_;
    QString sqlAtualizacao_;
    QString sqlSelecao_;
    TField *campoChave_;
    QString texto_;
};
