#pragma once
// A link text: hand cursor, underlined in the link colour, the hover colour under the
// mouse and the visited colour once used, with a tooltip (the address unless one is
// given). A click opens the address with the suite's own URL opener and marks it visited.
#include <QColor>
#include <QLabel>
#include <QString>

class CHyperLink : public QLabel {
    Q_OBJECT
public:
    explicit CHyperLink(QWidget* parent = nullptr);
    CHyperLink(const QString& text, const QString& url, QWidget* parent = nullptr);

    void SetURL(const QString& url);
    QString GetURL() const { return m_url; }
    void SetTipText(const QString& tip);
    void SetColours(const QColor& link, const QColor& visited, const QColor& hover);
    void SetVisited(bool visited);
    bool GetVisited() const { return m_visited; }
    // Opens the address, as a click does.
    void FollowLink();

signals:
    // After the address was handed to the opener.
    void linkFollowed(const QString& url);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateLook();

    QString m_url;
    QString m_tip;
    QColor m_link{0, 0, 238};
    QColor m_visitedColour{85, 26, 139};
    QColor m_hover{204, 0, 0};
    bool m_visited = false;
    bool m_hovering = false;
};
