// End to end: cancelling a running scan.

import path from 'node:path'
import { expect, it } from 'vitest'
import { newPage, useSession } from './harness'

const session = useSession([10, 10, 1])

it('Cancel stops a long scan at once, lists no failure, and the previous results stay', async () => {
  const page = await newPage(session.browser)
  await page.goto(session.server.url)
  const pathField = page.getByPlaceholder('Enter custom path...')
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await pathField.fill(session.fixture.path)
  await pathField.press('Enter')
  await page.getByRole('button', { name: 'Back to home' }).click()

  // The whole root file system takes far longer than this test waits.
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await pathField.fill('/')
  await pathField.press('Enter')
  const cancel = page.getByRole('button', { name: 'Cancel' })
  await cancel.click()
  await cancel.waitFor({ state: 'detached', timeout: 5000 })
  await expect(page.getByRole('button', { name: 'Scan' }).isEnabled()).resolves.toBe(true)
  await expect(page.getByRole('button', { name: /^Toggle notifications/ }).textContent()).resolves.toBe('Toggle notifications')

  await page.getByRole('button', { name: /Back to the results of/ }).click()
  await page.getByRole('row', { name: path.basename(session.fixture.path), exact: true }).waitFor()
})
