// The system clipboard, with a fallback where the asynchronous clipboard is missing.

/** Puts text on the system clipboard. */
export async function copyText(text: string) {
  if (navigator.clipboard) {
    await navigator.clipboard.writeText(text)
    return
  }
  // The clipboard API exists only in secure contexts; a page served from a custom scheme may
  // not be one, and there the copy command of the document still works.
  const area = document.createElement('textarea')
  area.value = text
  area.style.position = 'fixed'
  area.style.opacity = '0'
  document.body.append(area)
  area.select()
  document.execCommand('copy')
  area.remove()
}
