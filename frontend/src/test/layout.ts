// Element heights for jsdom, which lays nothing out.

import { afterAll, beforeAll } from 'vitest'

/**
 * jsdom lays nothing out, so every element measures 0 and a virtualised list draws no rows.
 * This gives every element a fixed client height until the returned function restores it.
 */
export function giveElementsHeight(pixels: number): () => void {
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', { configurable: true, get: () => pixels })
  // The real getter lives on Element.prototype and shows through again.
  return () => {
    delete (HTMLElement.prototype as { clientHeight?: number }).clientHeight
  }
}

/** Gives every element `pixels` of height for the whole test file. */
export function withElementsHeight(pixels: number) {
  let restore: () => void
  beforeAll(() => {
    restore = giveElementsHeight(pixels)
  })
  afterAll(() => restore())
}
