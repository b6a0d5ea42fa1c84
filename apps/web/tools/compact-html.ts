// The page's HTML as it ships: the indentation between its tags goes (one
// space stays where there was any, so inline elements render as before).
import type { Plugin } from 'vite';

export function compactHtml(html: string): string {
  return html.replace(/>\s+</g, '> <').trim();
}

export function compactHtmlPlugin(): Plugin {
  return {
    name: 'pullback-compact-html',
    apply: 'build',
    transformIndexHtml: { order: 'post', handler: compactHtml },
  };
}
