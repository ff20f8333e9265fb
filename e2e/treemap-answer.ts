// The treemap the page received, read from the wire: the lean answer it paints from and the
// names that follow it, put together in the full answer's form.

import type { Page, Response } from 'playwright-core'

export interface TreemapLayout {
  count: number
  rects: number[]
  parents: number[]
  depths: number[]
  flags: number[]
  names: string[]
  /** The tiles the lean answer itself named. */
  leanNamed: number[]
}

interface LeanAnswer {
  count: number
  boxes: number[]
  runs: number[]
  flags: number[]
  named: number[]
}

/**
 * Waits for the next map the page asks for (the arguments `wanted` accepts) and asks for its
 * names as the page does when the map is pointed at; call before the action that asks for it.
 */
export async function nextTreemap(page: Page, wanted: (args: Record<string, unknown>) => boolean = () => true): Promise<TreemapLayout> {
  const layout = await page.waitForResponse(
    (response: Response) => response.url().endsWith('/ipc/treemap_layout') && wanted(response.request().postDataJSON() as Record<string, unknown>),
  )
  const args = layout.request().postDataJSON() as Record<string, unknown>
  const answer = ((await layout.json()) as { ok: LeanAnswer }).ok
  const all = await page.evaluate(async (args) => {
    const token = sessionStorage.getItem('ovelle-token') ?? ''
    const response = await fetch('/ipc/treemap_names', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Ovelle-Token': token },
      body: JSON.stringify(args),
    })
    return ((await response.json()) as { ok: { names: string[] } }).ok.names
  }, args)
  const rects: number[] = []
  for (let at = 0; at < answer.boxes.length; at += 4) {
    const [x, y, w, h] = answer.boxes.slice(at, at + 4)
    rects.push(x, y, x + w, y + h)
  }
  const parents: number[] = []
  for (let at = 0; at < answer.runs.length; at += 2) for (let k = 0; k < answer.runs[at + 1]; k++) parents.push(answer.runs[at])
  const depths = parents.map(() => 0)
  for (let i = 0; i < parents.length; i++) depths[i] = parents[i] < 0 ? 0 : depths[parents[i]] + 1
  return { count: answer.count, rects, parents, depths, flags: answer.flags, names: all, leanNamed: answer.named }
}
