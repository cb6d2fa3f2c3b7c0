/*
 * Shows one visit's comment thread, keeping the row list apart from the long texts. The query
 * brings rows without their texts, and Mostra then reads the comment and the answer of the current
 * row alone and rebuilds both labels. Abre and Fecha set the visit, reopen or close the query and
 * call Mostra themselves; the navigator only moves the query and reaches Mostra through
 * AfterScroll. Having no row is reduced to key 0, for which texts and labels come out empty.
 */
#include "crm/apoio/ComentariosApoio.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/SpeedButton.h"
#include "sales/ControlesPV.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace {

// The column name is joined into the statement because a bind parameter can't stand for an
// identifier, so callers must pass a literal; the key is bound. A key of 0 or less returns empty
// without a query.
QString TextoDoComentario(const char *coluna, int chave)
{
    if (chave <= 0)
        return {};
    return RetornaValorSQL(QStringLiteral("Select ") + QLatin1String(coluna) +
                               QStringLiteral(" from visita_comentario where vc_id = :0"),
                           chave)
        .AsString();
}

} // namespace

// Both joins to par are left joins, so a comment nobody has answered yet still appears, with a
// null r_pardes.
QString TComentariosApoio::SQLComentarios()
{
    return QStringLiteral(
        "select vc_id,vc_visitas_cod,vc_c_lido,vc_c_usuparcod,vc_c_data,vc_r_lida,vc_r_usuparcod,"
        "vc_r_data,c.pardes as c_pardes,r.pardes as r_pardes from visita_comentario "
        "left join par c on c.parcod=vc_c_usuparcod left join par r on r.parcod=vc_r_usuparcod "
        "where vc_visitas_cod = :0 order by vc_id desc");
}

// The width is fixed at 4 + 13 + 11 = 28 characters: a 20-letter name is cut to 13, a 5-letter one
// gets 8 blanks, and the 10-character day gets one blank before it. An invalid date becomes 11
// blanks.
QString TComentariosApoio::LegendaDe(int usuario, const QString &nome, const QDateTime &data)
{
    if (usuario < 1)
        return {};
    const QString dia = data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    return QStringLiteral("De: ") + nome.left(13).leftJustified(13, QLatin1Char(' ')) +
           dia.rightJustified(11, QLatin1Char(' '));
}

TComentariosApoio::TComentariosApoio(QWidget *pai, const QString &nomeConsulta,
                                     const QString &nomeComentario, const QString &nomeResposta,
                                     const QString &nomeDeComentario, const QString &nomeDeResposta)
    : QObject(pai)
{
    setObjectName(nomeConsulta + QStringLiteral("Thread"));
    const QByteArray nome = nomeConsulta.toLatin1();
    // Drops the first letter of the query's name: "QComentario" gives "DsComentario". The name
    // must therefore start with a one-letter prefix.
    const QByteArray nomeFonte = "Ds" + nome.mid(1);
    Consulta =
        CriaLeituraPV(this, nome.constData(), nomeFonte.constData(), SQLComentarios(), Fonte);
    Consulta->AfterScroll = {this, [this](TDataSet &) { Mostra(); }};

    auto *g = new QGridLayout(pai);
    auto rotulo = [pai](const QString &n) {
        auto *l = new TLabel(QString(), pai);
        l->SetName(n);
        // LegendaDe aligns by counting characters, which only lines up in a fixed-pitch font; the
        // hint lets Qt pick another one where this face isn't installed.
        QFont f(QStringLiteral("Courier New"));
        f.setStyleHint(QFont::Monospace);
        l->setFont(f);
        return l;
    };
    auto memo = [pai](const QString &n) {
        auto *m = new TMemo(pai);
        m->SetName(n);
        m->SetReadOnly(true);
        return m;
    };
    LabelComentario = rotulo(nomeDeComentario);
    LabelResposta = rotulo(nomeDeResposta);
    MemoComentario = memo(nomeComentario);
    MemoResposta = memo(nomeResposta);
    g->addWidget(LabelComentario, 0, 0);
    g->addWidget(LabelResposta, 0, 1);
    g->addWidget(MemoComentario, 1, 0);
    g->addWidget(MemoResposta, 1, 1);
    auto *nav = new QHBoxLayout;
    auto botao = [&](const char *n, const char *legenda, void (TDataSet::*acao)()) {
        auto *b = new TSpeedButton(pai);
        // The query's name is the prefix ("QComentarioPrimeiro"), so two threads on one form get
        // different button names.
        b->SetName(nomeConsulta + QLatin1String(n));
        b->SetCaption(QString::fromUtf8(legenda));
        b->OnClick = [this, acao](QObject *) {
            if (Consulta->Active())
                (Consulta->*acao)();
        };
        nav->addWidget(b);
        return b;
    };
    BtnPrimeiro = botao("Primeiro", "|<", &TDataSet::First);
    BtnAnterior = botao("Anterior", "<", &TDataSet::Prior);
    BtnProximo = botao("Proximo", ">", &TDataSet::Next);
    BtnUltimo = botao("Ultimo", ">|", &TDataSet::Last);
    nav->addStretch(1);
    g->addLayout(nav, 2, 0, 1, 2);
}

void TComentariosApoio::Abre(int visita)
{
    visita_ = visita > 0 ? visita : 0;
    Consulta->Close();
    Consulta->Params().Items(0).SetValue(visita_);
    Consulta->Open();
    Mostra();
}

void TComentariosApoio::Fecha()
{
    visita_ = 0;
    Consulta->Close();
    Mostra();
}

void TComentariosApoio::Mostra()
{
    // Active is tested first because the field reads below need an open query; after Fecha the key
    // is 0 and everything is blanked.
    const bool linha = Consulta->Active() && !Consulta->IsEmpty();
    const int chave = linha ? Consulta->FieldByName(QStringLiteral("vc_id")).AsInteger() : 0;
    MemoComentario->Lines().SetText(TextoDoComentario("vc_comentario", chave));
    MemoResposta->Lines().SetText(TextoDoComentario("vc_resposta", chave));
    auto legenda = [&](const char *usuario, const char *nome, const char *data) {
        if (chave <= 0)
            return QString();
        const TField &u = Consulta->FieldByName(QString::fromLatin1(usuario));
        const TField &d = Consulta->FieldByName(QString::fromLatin1(data));
        return LegendaDe(u.IsNull() ? 0 : u.AsInteger(),
                         Consulta->FieldByName(QString::fromLatin1(nome)).AsString(),
                         d.IsNull() ? QDateTime() : d.AsDateTime());
    };
    LabelComentario->SetCaption(legenda("vc_c_usuparcod", "c_pardes", "vc_c_data"));
    LabelResposta->SetCaption(legenda("vc_r_usuparcod", "r_pardes", "vc_r_data"));
}
