#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class TDataSource;
class TLabel;
class TMemo;
class TQuery;
class TSpeedButton;
class QWidget;

// A visit's comment thread, read-only, as the customer-service screen shows it twice (the visit
// being attended on "Cadastro", the visit scrolled to on the client's "Visitas"): the comments
// newest first, the current one's comment and answer in two memos with a "De: " label above
// each, and a first/prior/next/last navigator. The read flags are never touched here.
class TComentariosApoio : public QObject
{
    Q_OBJECT
public:
    // Builds the thread's controls into `pai` (a grid: labels, memos, navigator) with the given
    // component names; the query belongs to this object.
    TComentariosApoio(QWidget *pai, const QString &nomeConsulta, const QString &nomeComentario,
                      const QString &nomeResposta, const QString &nomeDeComentario,
                      const QString &nomeDeResposta);

    // Opens the thread of `visita` (0 or less: an empty thread).
    void Abre(int visita);
    void Fecha();
    int Visita() const { return visita_; }

    static QString SQLComentarios();
    // "De: " + the user's name left-aligned to 13 characters + the day "dd/mm/yyyy" right-aligned
    // to 11; empty for no user (a code below 1).
    static QString LegendaDe(int usuario, const QString &nome, const QDateTime &data);

    TQuery *Consulta;
    TDataSource *Fonte;
    TMemo *MemoComentario, *MemoResposta;
    TLabel *LabelComentario, *LabelResposta;
    TSpeedButton *BtnPrimeiro, *BtnAnterior, *BtnProximo, *BtnUltimo;

private:
    void Mostra();
    int visita_ = 0;
};
